10 REM Counting loop: integer arithmetic on a running total.
20 S = 0
30 FOR I = 1 TO 2000000
40 S = (S + (I * 7) MOD 13 + I * 3) MOD 99991
50 NEXT I
60 PRINT S
70 SYSTEM
