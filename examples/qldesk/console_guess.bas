# console_guess.bas - guess the number: the console asks with @input until
# the number that rnd picked is found.

@color 15, 1: @cls
@color 14, 1: @print " 数当てゲーム "
@color 15, 1: @print "1 から 100 までの数を当ててください。"
@print
answer = rnd(1) % 100 + 1
tries = 0

$ask
  @color 15, 1: @input "予想"; guess
  tries = tries + 1
  if guess = answer then $found
  @color 11, 1
  if guess < answer then @print "  もっと大きい数です"
  if guess > answer then @print "  もっと小さい数です"
  goto ask

$found
@color 10, 1: @print "正解！ "; tries; " 回で当たりました。"
@color 7, 0
