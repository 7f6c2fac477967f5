-- Nested loops over a two-dimensional array: fill it, then sum it ten times.
local n = 300
local m = {}
for i = 0, n - 1 do
  local row = {}
  for j = 0, n - 1 do
    row[j] = (i * j + i + j) % 17
  end
  m[i] = row
end
local s = 0
for k = 1, 10 do
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      s = (s + m[i][j] * k) % 99991
    end
  end
end
print(s)
