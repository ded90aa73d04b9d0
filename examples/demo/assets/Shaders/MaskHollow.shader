{"effect": "hollow", "parameters": {"_centerX": 0.5, "_centerY": 0.5, "_sizeX": 0.5, "_sizeY": 0.5}}
