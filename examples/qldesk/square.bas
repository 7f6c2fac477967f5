# square.bas - run by own_statements.bas through externalcode: it sees and
# sets the caller's variables.
squared = total * total
