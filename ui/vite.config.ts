import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

import { locomotiveModels } from './assets/locomotives/vitePlugin.ts';

// The production build is embedded in the program and served from its own origin, so every
// asset stays a file of its own (no inlining) and the page needs no server.
export default defineConfig({
  plugins: [react(), locomotiveModels()],
  base: '/',
  server: { port: 1420, strictPort: true },
  build: {
    target: 'es2022',
    assetsInlineLimit: 0,
    emptyOutDir: true,
  },
  test: {
    environment: 'node',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
  },
});
