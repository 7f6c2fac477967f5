# own_statements.bas - qldesk's own statements at work. Run it in qldesk:
#   qldesk --run examples/qldesk/own_statements.bas

# The sum of 1 to 10, computed here ...
total = 0
for i = 1 to 10
  total = total + i
next

# ... squared by another file, which shares this program's variables.
# Relative names are taken from this file's directory.
@externalcode "square.bas"
if extbas_retcode <> 0 then end

# A short wait; the run button ends it at once.
@sleep 300

# A message box: OK goes on, Cancel stops the program.
@pause "1 + 2 + ... + 10 = "; total; ", squared "; squared

# Variables that are no longer needed can go.
@delete i, total
