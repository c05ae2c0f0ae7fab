"""What a user might write in Python."""
import sys

a, b, c = (int(x) for x in sys.stdin.readline().split()[:3])
d = ((a + b) * 2) & 0xFFFFFFFF
e = (c * 4) & 0xFFFFFFFF
d = d - (1 << 32) if d >= 1 << 31 else d
e = e - (1 << 32) if e >= 1 << 31 else e
q = abs(d) // abs(e) * (1 if (d < 0) == (e < 0) else -1)
out = str(q)
if q == c:
    out += "Kvadratna\r\n"
elif q < c:
    out += "pryamokutna\r\n"
sys.stdout.write(out)
sys.stdout.flush()
sys.stdin.readline()
