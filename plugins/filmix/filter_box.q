-- The filter box kind: a QuickTime effect applied to the stage under the element.
class cQTFilterBoxKind is cBoxKind; has
    -- STRING or NONE: the effect description, a flattened atom container.
    DESCRIPTION;
    DRAW(element) external "cQTFilterBoxKindDraw";
end;
