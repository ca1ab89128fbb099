# add_dos_program(): the real-mode DOS build, placed in the release folder.
function(add_dos_program name)
endfunction()
