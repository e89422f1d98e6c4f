# Sourced by the sanitizer scripts. LeakSanitizer stops the process with ptrace
# at exit; where the machine forbids that, it cannot run at all and would fail
# every run. leak_checks_work runs the given command once and answers whether
# LeakSanitizer could do its work there, saying so in one line when it cannot.
leak_checks_work() {
  local probe
  if ! probe=$("$@" 2>&1) && grep -q "LeakSanitizer has encountered a fatal error" <<<"$probe"; then
    echo "LeakSanitizer cannot run on this machine (ptrace is not allowed): leaks are not checked."
    return 1
  fi
}
