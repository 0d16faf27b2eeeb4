-- A main module whose main entity is an object, not a program: the run must refuse it.
module is object_main
import KERNEL;
end;

class cThing has N; end;
object object_main is cThing with N: 1; end;
