module is M import "Lib"; use v; end;
program M() external "native";
