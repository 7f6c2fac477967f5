# primes.bas - the sieve of Eratosthenes: the primes up to 100.

limit = 100
dim composite(limit + 1)

# Strike out the multiples of every prime up to the square root of the limit.
for n = 2 to sqrt(limit)
  if composite(n) then continue
  for multiple = n * n to limit step n
    composite(multiple) = 1
  next
next

# Print what is left, ten numbers to a line, each four characters wide.
count = 0
for n = 2 to limit
  if composite(n) then continue
  @print insspc 3 - (n >= 10) - (n >= 100); n;
  count = count + 1
  if count % 10 = 0 then @print
next
if count % 10 <> 0 then @print
@print count; " primes up to "; limit
