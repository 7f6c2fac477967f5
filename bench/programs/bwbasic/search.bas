10 REM Smallest divisors by trial division: a break out of the inner loop.
20 S = 0
30 FOR I = 3 TO 40000
40 D = I
50 FOR J = 2 TO I
60 IF J * J > I THEN
70 EXIT FOR
80 END IF
90 IF I MOD J = 0 THEN
100 D = J
110 EXIT FOR
120 END IF
130 NEXT J
140 S = (S + D) MOD 99991
150 NEXT I
160 PRINT S
170 SYSTEM
