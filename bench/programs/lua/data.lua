-- Reading data items over and over.
local data = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3,
               5, 8, 9, 7, 9, 3, 2, 3, 8, 4 }
local s = 0
for r = 1, 40000 do
  local pointer = 1
  for k = 1, 20 do
    local v = data[pointer]
    pointer = pointer + 1
    s = (s + v * k) % 99991
  end
end
print(s)
