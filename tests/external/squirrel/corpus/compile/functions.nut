function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }
function count(n, acc = 0) { if (n == 0) return acc; return count(n - 1, acc + 1) }
function v(first, ...) { local s = first; for (local i = 0; i < vargc; i++) s += vargv[i]; return s }
function squares(n) { for (local i = 0; i < n; i++) yield i * i }
local base = 10
local add = function(x) : (base) { return x + base }
function a::b::c() { return ::print(typeof this, clone [1], delete this.x, ++x.y, x.z--) }
local t = delegate {} : { who = "you", [1] = 2, function f() {} }
t.w <- resume squares(3)
t.parent
return add(fib(5)) + v(1, 2, 3) + (-0x10 >> 1) + (1 << 3 >>> 1) + ~5 + !t + 1e5 + 'x' + @"verbatim ""quoted"""
