# Subroutine calls two levels deep.
s = 0
for i = 1 to 600000
  gosub outer
next
@print s
end

$outer
gosub inner
s = (s + 1) % 99991
return

$inner
s = (s + i % 7) % 99991
return
