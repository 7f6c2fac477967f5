# Sieve of Eratosthenes: count the primes below n.
n = 1000000
r = 1000
dim f(1000000)
c = 0
for i = 2 to n - 1
  if f(i) = 0 then
    c = c + 1
    if i <= r then
      for j = i * i to n - 1 step i
        f(j) = 1
      next
    endif
  endif
next
@print c
