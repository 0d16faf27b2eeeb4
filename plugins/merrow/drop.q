-- Receiving files and folders dragged onto the application's windows (not yet built:
-- both natives raise).

class cMW_Drop has
    INITIALIZEAUX() external "Drop_InitializeAUX";
    TERMINATEAUX() external "Drop_TerminateAUX";
end;

object oMW_Drop is cMW_Drop end;
