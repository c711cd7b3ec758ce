// filled in by the layer's user part
