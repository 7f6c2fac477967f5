10 REM Start-up only: load the interpreter, print one number.
20 PRINT 0
30 SYSTEM
