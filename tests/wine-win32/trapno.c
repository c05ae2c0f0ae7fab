/* Wine's 32-bit processes under QEMU: QEMU leaves the trap number of a fault's
   signal frame at -1, and Wine's i386 signal handler takes the exception's
   code from it, so that a division by zero arrives as a floating-point
   fault. Preloaded into those processes, this fills the trap number in from
   the signal's own code, as the kernel would, before Wine's handler runs.

   No headers, no thread-local storage and no stack protector: the handler
   runs with Windows' segment registers loaded. */

#define SIGILL 4
#define SIGBUS 7
#define SIGFPE 8
#define SIGSEGV 11
#define SA_SIGINFO 4
#define FPE_INTDIV 1
#define SEGV_MAPERR 1
#define SEGV_ACCERR 2
#define REG_TRAPNO 12
#define RTLD_NEXT ((void*)-1)

typedef void (*handler_t)(int, void*, void*);

/* The C library's struct sigaction on i386. */
struct action {
  handler_t handler;
  unsigned int mask[32];
  int flags;
  void (*restorer)(void);
};

extern void* dlsym(void*, const char*);
extern int unsetenv(const char*);

static handler_t wine_handlers[32];

/* The trap number the processor gives for the fault behind a signal. */
static int trap_number(int signal, int code) {
  switch (signal) {
    case SIGFPE:
      return code == FPE_INTDIV ? 0 : 16;
    case SIGSEGV:
      return code == SEGV_MAPERR || code == SEGV_ACCERR ? 14 : 13;
    case SIGILL:
      return 6;
    case SIGBUS:
      return 17;
    default:
      return -1;
  }
}

static void fill_trap_number(int signal, void* info, void* context) {
  int code = ((int*)info)[2];                   /* si_code */
  int* registers = (int*)((char*)context + 20); /* uc_mcontext.gregs */
  if (registers[REG_TRAPNO] == -1) {
    registers[REG_TRAPNO] = trap_number(signal, code);
  }
  wine_handlers[signal](signal, info, context);
}

static int is_fault(int signal) {
  return signal == SIGFPE || signal == SIGSEGV || signal == SIGILL ||
         signal == SIGBUS;
}

int sigaction(int signal, const struct action* wanted, struct action* old) {
  static int (*system_sigaction)(int, const struct action*, struct action*);
  if (!system_sigaction) {
    system_sigaction = (int (*)(int, const struct action*,
                                struct action*))dlsym(RTLD_NEXT, "sigaction");
  }
  handler_t before = is_fault(signal) ? wine_handlers[signal] : 0;
  if (wanted && is_fault(signal) && (wanted->flags & SA_SIGINFO)) {
    struct action wrapped = *wanted;
    wine_handlers[signal] = wanted->handler;
    wrapped.handler = fill_trap_number;
    int result = system_sigaction(signal, &wrapped, old);
    if (old && old->handler == fill_trap_number) old->handler = before;
    return result;
  }
  int result = system_sigaction(signal, wanted, old);
  if (old && old->handler == fill_trap_number) old->handler = before;
  return result;
}

/* Wine's own native helpers (its server) must not be handed this library. */
__attribute__((constructor)) static void forget_preload(void) {
  unsetenv("LD_PRELOAD");
}
