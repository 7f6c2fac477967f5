-- Sieve of Eratosthenes: count the primes below n.
local n = 1000000
local r = 1000
local f = {}
for i = 0, n - 1 do f[i] = 0 end
local c = 0
for i = 2, n - 1 do
  if f[i] == 0 then
    c = c + 1
    if i <= r then
      for j = i * i, n - 1, i do
        f[j] = 1
      end
    end
  end
end
print(c)
