# copperleaf_embed_file(<target> <symbol> <file>)
# Links the bytes of <file> into <target> as the read-only array
# <symbol>_start .. <symbol>_end (extern "C" const unsigned char[]).
# The object is rebuilt whenever <file> changes.
function(copperleaf_embed_file target symbol file)
    set(asm ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S)
    file(WRITE ${asm}.in
        "    .section .rodata.${symbol},\"a\",@progbits\n"
        "    .global ${symbol}_start\n"
        "    .global ${symbol}_end\n"
        "    .balign 16\n"
        "${symbol}_start:\n"
        "    .incbin \"${file}\"\n"
        "${symbol}_end:\n"
        "    .byte 0\n"
        "    .section .note.GNU-stack,\"\",@progbits\n")
    configure_file(${asm}.in ${asm} COPYONLY)
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
    target_sources(${target} PRIVATE ${asm})
endfunction()
