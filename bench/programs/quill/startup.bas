# Start-up only: load the interpreter, print one number.
@print 0
