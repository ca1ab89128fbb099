# Copies the release's files (the DOS programs and the art) beside the page
# and lists them in files.json, which the page reads to fill drive C:.
# cmake -DRELEASE=<release folder> -DOUT=<web folder> -P release_files.cmake
file(GLOB files RELATIVE ${RELEASE} ${RELEASE}/*.ANS ${RELEASE}/*.EXE)
list(SORT files)
file(REMOVE_RECURSE ${OUT}/release)
file(MAKE_DIRECTORY ${OUT}/release)
set(names "")
foreach(name ${files})
  file(COPY ${RELEASE}/${name} DESTINATION ${OUT}/release)
  list(APPEND names "\"${name}\"")
endforeach()
list(JOIN names ", " joined)
file(WRITE ${OUT}/files.json "[${joined}]\n")
