// g++ reports comparisons of floating-point numbers to the fuzzing engine as
// well, through hooks that clang's libFuzzer does not define; they give it
// nothing it uses, so they do nothing here.
extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
