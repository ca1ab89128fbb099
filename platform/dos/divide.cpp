// The libgcc helpers GCC calls for 64-bit division and bit counts.
//
// The -m16 build links no libgcc (the multilib ones are not 16-bit code),
// so these are our own. Shift-and-subtract: no division operator here, or
// GCC would call these very helpers.
#include <cstdint>

namespace {

uint64_t DivideUnsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  if (divisor == 0) {
    asm volatile("int $0" : : : "memory");  // as the CPU's divide error
    if (remainder != nullptr) *remainder = 0;
    return 0;
  }
  uint64_t quotient = 0;
  uint64_t rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((dividend >> bit) & 1);
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= uint64_t{1} << bit;
    }
  }
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}

uint64_t Magnitude(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t a, uint64_t b) { return DivideUnsigned(a, b, nullptr); }

uint64_t __umoddi3(uint64_t a, uint64_t b) {
  uint64_t r;
  DivideUnsigned(a, b, &r);
  return r;
}

uint64_t __udivmoddi4(uint64_t a, uint64_t b, uint64_t* r) { return DivideUnsigned(a, b, r); }

int64_t __divdi3(int64_t a, int64_t b) {
  uint64_t q = DivideUnsigned(Magnitude(a), Magnitude(b), nullptr);
  return static_cast<int64_t>((a < 0) != (b < 0) ? uint64_t{0} - q : q);
}

int64_t __moddi3(int64_t a, int64_t b) {
  uint64_t r;
  DivideUnsigned(Magnitude(a), Magnitude(b), &r);
  return static_cast<int64_t>(a < 0 ? uint64_t{0} - r : r);  // sign of the dividend
}

int64_t __divmoddi4(int64_t a, int64_t b, int64_t* rem) {
  int64_t q = __divdi3(a, b);
  if (rem != nullptr) *rem = a - q * b;
  return q;
}

int __popcountsi2(uint32_t x) {
  int n = 0;
  for (; x != 0; x &= x - 1) {
    asm("" : "+r"(x));  // keeps GCC from seeing a popcount and calling us
    ++n;
  }
  return n;
}

}  // extern "C"
