-- Counting loop: integer arithmetic on a running total.
local s = 0
for i = 1, 2000000 do
  s = (s + (i * 7) % 13 + i * 3) % 99991
end
print(s)
