# console_table.bas - the multiplication table in colour: a title bar,
# labels for rows and columns, and each product coloured by its size.

@color 15, 1: @cls
@color 0, 7: @print "  ã„ã„ÇÃï\                                                                      "
@color 11, 1
for col = 1 to 9
  @locate 4 + col * 5, 2: @print insspc 4; col;
next
@locate 4, 3: @print "------------------------------------------------";
for row = 1 to 9
  @color 11, 1: @locate 4, 3 + row: @print row; " |";
  for col = 1 to 9
    p = row * col
    c = 10
    if p >= 10 then c = 15
    if p >= 40 then c = 12
    @color c, 1: @locate 4 + col * 5, 3 + row
    @print insspc 4 - (p >= 10); p;
  next
next
@color 10, 1: @locate 4, 14: @print "óŒ";
@color 15, 1: @print ": 1 åÖ   ";
@color 15, 1: @print "îí: 40 ñ¢ñû   ";
@color 12, 1: @print "ê‘";
@color 15, 1: @print ": 40 à»è„"
@color 7, 0
