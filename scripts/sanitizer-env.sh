# Sourced by the scripts that run sanitized programs: fail on the first report, with stacks.
# Reports in code that is not ours are suppressed narrowly, each with its reason, in
# tests/asan.supp and tests/lsan.supp.
pv_tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$pv_tests_dir/asan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$pv_tests_dir/lsan.supp}"
unset pv_tests_dir
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
