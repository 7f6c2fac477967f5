-- Bubble sort of 1,000 numbers: array elements swapped in nested loops.
local n = 1000
local a = {}
local x = 1
for i = 0, n - 1 do
  x = (x * 7919 + 13) % 65521
  a[i] = x
end
for i = 0, n - 2 do
  for j = 0, n - 2 - i do
    if a[j] > a[j + 1] then
      local t = a[j]
      a[j] = a[j + 1]
      a[j + 1] = t
    end
  end
end
local s = 0
for i = 0, n - 1 do
  s = (s + a[i] * (i + 1)) % 99991
end
print(s)
