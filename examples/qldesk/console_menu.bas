# console_menu.bas - a menu that answers a key at once: @inkey gives the
# code of the key pressed, or 0 while none is waiting.

@color 7, 0: @cls
$menu
  @color 14, 0: @locate 0, 0: @print "メニュー (キーを押してください)"
  @color 7, 0
  @print "  1 ... 今日の運勢"
  @print "  2 ... サイコロを振る"
  @print "  3 ... 画面を消す"
  @print "  q ... 終わる"
$wait
  @sleep 10
  @inkey k
  if k = 0 then $wait
  if k = '1' then gosub fortune
  if k = '2' then gosub dice
  if k = '3' then @cls
  if k = 'q' then $done
  goto menu

$fortune
  @locate 0, 7: @color 10, 0
  f = rnd(1) % 3
  if f = 0 then @print "運勢: 大吉    "
  if f = 1 then @print "運勢: 中吉    "
  if f = 2 then @print "運勢: 小吉    "
  return

$dice
  @locate 0, 7: @color 11, 0
  @print "サイコロ: "; rnd(1) % 6 + 1; "       "
  return

$done
@locate 0, 9: @color 7, 0: @print "またね。"
