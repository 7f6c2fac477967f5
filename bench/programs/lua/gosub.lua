-- Subroutine calls two levels deep.
local s = 0
local i = 0

local function inner()
  s = (s + i % 7) % 99991
end

local function outer()
  inner()
  s = (s + 1) % 99991
end

for k = 1, 600000 do
  i = k
  outer()
end
print(s)
