/* The decoder command of scripts/bench --guest's green key and its floor: a
 * program that ends at once, with nothing before (no C library, no loader),
 * so that what the clock sees of the child is the exec alone. */
void _start(void) {
    __asm__ volatile("li 0,1\n\tli 3,0\n\tsc"); /* exit(0) */
}
