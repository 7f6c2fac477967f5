-- Smallest divisors by trial division: a break out of the inner loop.
local s = 0
for i = 3, 40000 do
  local d = i
  for j = 2, i do
    if j * j > i then
      break
    end
    if i % j == 0 then
      d = j
      break
    end
  end
  s = (s + d) % 99991
end
print(s)
