-- Ends with the error 100 + the number of arguments it was given.
module is count_arguments
import KERNEL;
end;

program count_arguments(...) do KERNEL.Signal(100 + #argument); end;
