# cmake -DIN=<binary file> -DOUT=<file> -P bytes_to_inc.cmake
# Writes the bytes of IN as a C++ initialiser list, 16 a line.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," list "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" list "${list}")
file(WRITE ${OUT}.tmp "// Generated from ${IN}\n${list}\n")
file(RENAME ${OUT}.tmp ${OUT})
