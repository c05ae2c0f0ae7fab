# What every package says of the program.
set(CPACK_PACKAGE_NAME classify)
set(CPACK_PACKAGE_VERSION ${CLASSIFY_VERSION})
set(CPACK_PACKAGE_VENDOR "classify developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${CLASSIFY_SUMMARY})
# The licence, by its SPDX name, as the RPM and the pacman package give it.
set(CLASSIFY_LICENSE MIT)
set(CPACK_PACKAGE_CONTACT "classify developers <classify@example.org>")
set(CPACK_PACKAGE_DESCRIPTION
  "classify reads three whole numbers a, b and c from standard input, computes
q = ((a + b) * 2) div (c * 4) in wrapping 32-bit arithmetic and writes q,
followed by the word Kvadratna when q equals c or pryamokutna when q is less
than c, then waits for one more line. A malformed number, a failed read or
write, or a division by zero ends it with a two-line report and exit code 1.")
