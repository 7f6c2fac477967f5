# matrix.bas - two-dimensional arrays and brace blocks.
# Between braces a statement may spread over several lines. Brace blocks
# are qlrun's: run this file with qlrun (scripts/run-example.sh matrix);
# qldesk and the other hosts read every line as a statement of its own.
# Initial values fill an array with its first index running fastest.

# a has 2 rows and 3 columns:  1 2 3
#                              4 5 6
{dim a(2, 3) = (1, 4,
                2, 5,
                3, 6)}

# b has 3 rows and 2 columns:  7  8
#                              9 10
#                             11 12
{dim b(3, 2) = (7, 9, 11,
                8, 10, 12)}

# c = a x b
dim c(2, 2)
for i = 0 to 1
  for j = 0 to 1
    for k = 0 to 2
      c(i, j) = c(i, j) + a(i, k) * b(k, j)
    next
  next
next

@print "a x b ="
for i = 0 to 1
  for j = 0 to 1
    @print insspc 5 - (c(i, j) >= 10) - (c(i, j) >= 100); c(i, j);
  next
  @print
next
@print {"its determinant is ";
        c(0, 0) * c(1, 1) - c(0, 1) * c(1, 0)}
