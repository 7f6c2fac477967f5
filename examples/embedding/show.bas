# @show prints texts and values
@show "squares and cubes"
for i = 1 to 4
  @show i, i^2, "and", i^3
next
total = 0
for i = 1 to 100: total = total + i: next
@show "1 + ... + 100 =", total
