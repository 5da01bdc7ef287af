/* The resource archive RB5.ZIP, built from assets/, as read-only data. */
        .section .rodata
        .balign 16
        .global tralindo_archive_begin
        .global tralindo_archive_end
tralindo_archive_begin:
        .incbin "RB5.ZIP"
tralindo_archive_end:
        .byte 0
        .section .note.GNU-stack,"",@progbits
