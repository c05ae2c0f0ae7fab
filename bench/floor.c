/* The floor: the least a program can do for this job. One read, the same
   wrapping arithmetic, one write. No checks, no buffering, no waiting. */
#include <stdint.h>
#include <unistd.h>

/* Skips blanks, then takes an optional minus and decimal digits. Returns where it stopped, so the
   next call goes on from there; with no digit left it stores 0. */
static const char* number(const char* at, const char* end, uint32_t* value) {
  uint32_t sign = 0, magnitude = 0;
  while (at < end && (unsigned char)*at <= ' ') ++at;
  if (at < end && *at == '-') {
    sign = 1;
    ++at;
  }
  while (at < end && *at >= '0' && *at <= '9')
    magnitude = magnitude * 10 + (uint32_t)(*at++ - '0');
  *value = sign ? 0u - magnitude : magnitude;
  return at;
}

int main(void) {
  char in[128], out[32];
  ssize_t got = read(0, in, sizeof in);
  const char *at = in, *end = in + (got > 0 ? got : 0);
  uint32_t a, b, c;
  at = number(at, end, &a);
  at = number(at, end, &b);
  number(at, end, &c);
  /* Unsigned steps wrap modulo 2^32; the casts make the division signed. For 3, 5 and 2 this is 16
     / 8 = 2, which equals c. */
  int32_t q = (int32_t)((a + b) * 2u) / (int32_t)(c << 2);
  uint32_t magnitude = q < 0 ? 0u - (uint32_t)q : (uint32_t)q;
  char digits[12];
  int count = 0, length = 0;
  /* Digits come out lowest first, so the copy below reverses them; testing last gives 0 its one
     digit. */
  do {
    digits[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (q < 0) out[length++] = '-';
  while (count) out[length++] = digits[--count];
  const char* word = q == (int32_t)c  ? "Kvadratna\r\n"
                     : q < (int32_t)c ? "pryamokutna\r\n"
                                      : "";
  while (*word) out[length++] = *word++;
  return write(1, out, (size_t)length) == length ? 0 : 1;
}
