10 REM Bubble sort of 1,000 numbers: array elements swapped in nested loops.
20 N = 1000
30 DIM A(999)
40 X = 1
50 FOR I = 0 TO N - 1
60 X = (X * 7919 + 13) MOD 65521
70 A(I) = X
80 NEXT I
90 FOR I = 0 TO N - 2
100 FOR J = 0 TO N - 2 - I
110 IF A(J) > A(J + 1) THEN
120 T = A(J)
130 A(J) = A(J + 1)
140 A(J + 1) = T
150 END IF
160 NEXT J
170 NEXT I
180 S = 0
190 FOR I = 0 TO N - 1
200 S = (S + A(I) * (I + 1)) MOD 99991
210 NEXT I
220 PRINT S
230 SYSTEM
