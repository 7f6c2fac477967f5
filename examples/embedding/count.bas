# counts until Ctrl+C stops it
n = 0
@show "counting; press Ctrl+C to stop"
$again: n = n + 1: goto again
