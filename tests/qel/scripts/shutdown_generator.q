-- A program that ends with a GENERATOR still open: the kernel closes the stream when
-- it shuts down, keeps nothing of it, and leaks nothing (AddressSanitizer checks).
module is shutdown_generator
import KERNEL;
end;

program shutdown_generator() use g; do
    g := new GENERATOR;
    g.OpenFile((argument @ 2) + "left_open.q"); -- the run's own work folder
end;
