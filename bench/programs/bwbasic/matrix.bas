10 REM Nested loops over a two-dimensional array: fill it, then sum it ten times.
20 N = 300
30 DIM M(299, 299)
40 FOR I = 0 TO N - 1
50 FOR J = 0 TO N - 1
60 M(I, J) = (I * J + I + J) MOD 17
70 NEXT J
80 NEXT I
90 S = 0
100 FOR K = 1 TO 10
110 FOR I = 0 TO N - 1
120 FOR J = 0 TO N - 1
130 S = (S + M(I, J) * K) MOD 99991
140 NEXT J
150 NEXT I
160 NEXT K
170 PRINT S
180 SYSTEM
