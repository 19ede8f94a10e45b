/* The start that the C library adds to every program, which no work of the
 * program's own can remove: bench/run builds this file twice and times both
 * beside each floor. Linked as the programs are (a static PIE with the C
 * library), its `main` returns at once; built with BARE (-nostdlib), its own
 * start ends the process with one system call, as the floor's start does.
 */
#ifdef BARE
#if defined(__x86_64__)
__asm__(".globl _start\n_start:\n mov $231, %eax\n xor %edi, %edi\n syscall\n");
#elif defined(__aarch64__)
__asm__(".globl _start\n_start:\n mov x0, #0\n mov x8, #94\n svc #0\n");
#endif
#else
int main(void) { return 0; }
#endif
