/* What a user might write with C stdio. */
#include <stdint.h>
#include <stdio.h>

int main(void) {
  int a, b, c;
  if (scanf("%d %d %d", &a, &b, &c) != 3) return 1;
  int ch;
  /* Drops the rest of the line holding c, so the last loop waits for a further line. */
  while ((ch = getchar()) != EOF && ch != '\n') {
  }
  /* Unsigned, so that large values wrap instead of overflowing. */
  uint32_t d = ((uint32_t)a + (uint32_t)b) * 2u, e = (uint32_t)c << 2;
  int32_t q = (int32_t)d / (int32_t)e;
  printf("%d", q);
  if (q == c) printf("Kvadratna\r\n");
  if (q < c) printf("pryamokutna\r\n");
  while ((ch = getchar()) != EOF && ch != '\n') {
  }
  return 0;
}
