module is M end; class c is a b; has x y; end; object o is [1, ;, 2]; program p ) ] x; end;
