const LIMIT = 3
enum Color { Red, Green = 5, Blue }
local s = ""
for (local i = 0; i < 10; i++) {
  if (i % 2) continue
  if (i > 6) break
  switch (i) {
    case 0: s += "zero "; break
    case 2:
    case Color.Green: s += "even "; break
    default: s += "other "
  }
}
local n = 0
do { n++ } while (n < LIMIT)
while (n > 0) { n -= 2; if (n == 1) break }
foreach (k, v in { a = 1, b = [1 2 3] }) s += k
try { throw { code = 7 } } catch (e) { s += e.code }
return a || b && c ? x : y
