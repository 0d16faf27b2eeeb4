module Doc: cDoc has f; with g: [1, "s\n", {1:2, 3:4}, binary <=, '\$41', -1.5e3]; end;
-- comment
release X: object o is 1; end;
