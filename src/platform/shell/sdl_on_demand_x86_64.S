// The engine's SDL functions, defined here so that SDL and the libraries it needs (X11,
// Wayland, sound servers: some forty) are loaded only when one is first called, not at every
// start; a headless run never loads them. Each function jumps through its slot; a slot
// starts at its resolver entry, which saves the argument registers, asks
// QuorvelSdlResolve (sdl_on_demand.cpp) for the real address, which it stores in the slot, and
// jumps there with the caller's registers and stack as they were.
#if defined(__x86_64__) && defined(__ELF__)

        .section .note.GNU-stack, "", @progbits

// One slot a function, holding its resolver entry until the function is resolved.
        .data
        .p2align 3
        .globl quorvel_sdl_slots
        .hidden quorvel_sdl_slots
quorvel_sdl_slots:
#define QUORVEL_SDL_FUNCTION(name) .Lslot_##name: .quad .Lresolve_##name;
#include "sdl_functions.inc"
#undef QUORVEL_SDL_FUNCTION

        .text
#define QUORVEL_SDL_FUNCTION(name)                                   \
        .globl name;                                                 \
        .type name, @function;                                       \
        .p2align 4;                                                  \
name:                                                                \
        jmp *.Lslot_##name(%rip);                                    \
.Lresolve_##name:                                                    \
        leaq .Lslot_##name(%rip), %r11;                              \
        jmp .Lresolve_common;                                        \
        .size name, . - name;
#include "sdl_functions.inc"
#undef QUORVEL_SDL_FUNCTION

// %r11: the slot to fill; the stack as the caller left it (its return address on top).
        .p2align 4
.Lresolve_common:
        pushq %rbp
        movq %rsp, %rbp
        pushq %rdi
        pushq %rsi
        pushq %rdx
        pushq %rcx
        pushq %r8
        pushq %r9
        pushq %rax
        subq $136, %rsp
        movdqu %xmm0, 0(%rsp)
        movdqu %xmm1, 16(%rsp)
        movdqu %xmm2, 32(%rsp)
        movdqu %xmm3, 48(%rsp)
        movdqu %xmm4, 64(%rsp)
        movdqu %xmm5, 80(%rsp)
        movdqu %xmm6, 96(%rsp)
        movdqu %xmm7, 112(%rsp)
        movq %r11, %rdi
        call QuorvelSdlResolve@PLT
        movq %rax, %r11
        movdqu 0(%rsp), %xmm0
        movdqu 16(%rsp), %xmm1
        movdqu 32(%rsp), %xmm2
        movdqu 48(%rsp), %xmm3
        movdqu 64(%rsp), %xmm4
        movdqu 80(%rsp), %xmm5
        movdqu 96(%rsp), %xmm6
        movdqu 112(%rsp), %xmm7
        addq $136, %rsp
        popq %rax
        popq %r9
        popq %r8
        popq %rcx
        popq %rdx
        popq %rsi
        popq %rdi
        popq %rbp
        jmp *%r11

#endif
