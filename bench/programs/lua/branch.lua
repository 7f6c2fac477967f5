-- If/else blocks in an inner loop.
local s = 0
for i = 1, 600 do
  for j = 1, 1000 do
    if (i + j) % 3 == 0 then
      s = s + j
    else
      if j % 2 == 0 then
        s = s + 1
      else
        s = s + 2
      end
    end
  end
  s = s % 99991
end
print(s)
