# print.bas - the print statement of qlrun.
# A program calls it as @print; its items are separated by ";".

@print "Hello from Quill BASIC!"

# Numbers are printed with up to 16 significant digits.
@print "1/3 = "; 1/3; ", 2^10 = "; 2^10; ", 10! = "; fact(10)
@print "a large one: "; 2^70; ", a small one: "; 1/2^30

# chr writes the character with the given code, insspc a number of spaces.
@print chr 'Q'; chr 117; chr 105; chr 108; chr 108; insspc 4; "<- four spaces"

# str writes the codes held in an array, up to its first 0 or its end.
dim word(5) = ('B', 'A', 'S', 'I', 'C')
@print "str: "; str word

# A ";" at the end keeps the line open for the next print.
for i = 1 to 5
  @print i; " ";
next
@print "... done"
