// What the application knows of the open project beside the mirror: its metadata, the two
// modes and the catalogue's connection list, as the refetch and the events set them.
import { create } from 'zustand';

export interface Session {
  metadata: unknown;
  interactionMode: unknown;
  execMode: unknown;
  connections: unknown;
}

export const useSession = create<Session>()(() => ({
  metadata: null,
  interactionMode: null,
  execMode: null,
  connections: [],
}));

export const setSession = (change: Partial<Session>) => useSession.setState(change);
